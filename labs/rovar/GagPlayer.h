#pragma once

// Short comic interludes of the lab's two host characters: a remark, an
// exchange of two lines, a picture gag or a small scene. They belong to the
// challenge activities, which switch the player on and off and lend it their
// narrator.

#include "engine/runtime/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CCorAnim;

// What the player needs of the narrator and its clip bank. Each call
// answers nonzero when a click or key cut it short.
class IGagNarrator
{
public:
    virtual ~IGagNarrator() = default;
    virtual int16_t PlayClipSequence(int16_t id, int16_t option) = 0;
    virtual int16_t Speak(int16_t clip) = 0;
    // How many pictures the clip bank gives the picture sequence `id`.
    virtual int16_t SequenceLength(int16_t id) = 0;
};

class CGagPlayer
{
public:
    static constexpr int kRemarks = 9;
    static constexpr int kExchanges = 7;
    static constexpr int kPictureGags = 6;
    static constexpr int kSceneEntries = 10;
    static constexpr int kTempAnims = 13;

    // One scene entry: its type (1..7), then five (speaker, sound) pairs;
    // speaker 1 or 2, -1 for none.
    struct SceneEntry
    {
        int16_t type = 1;
        int16_t speaker[5] = {-1, -1, -1, -1, -1};
        int16_t sound[5] = {};
    };

    // What the player takes from the lab's items: the picture sequences it
    // shows, the clips it has the narrator speak, and the pictures of its
    // scenes' characters (absolute ids).
    struct ContentNeeds
    {
        std::vector<int16_t> sequences, clips, pictures;
    };
    static ContentNeeds Needs();

    explicit CGagPlayer(IGagNarrator* narrator);
    ~CGagPlayer();
    CGagPlayer(const CGagPlayer&) = delete;
    CGagPlayer& operator=(const CGagPlayer&) = delete;

    // Reads the scene table from its stored form: a leading word, then
    // entries of 24 bytes. Short or bad entries are left out.
    void SetSceneTable(const uint8_t* bytes, size_t size);
    void SetScenes(std::vector<SceneEntry> scenes) { m_scenes = std::move(scenes); }

    // The kinds of gag: a remark, an exchange
    // between the two, a picture, a scene.
    enum : int16_t { kGagRemark = 1, kGagExchange = 2, kGagPicture = 3, kGagScene = 4 };

    // Switches the player; turning it on plays one gag. Returns the kind
    // played, 0 when it was switched off.
    int16_t Toggle();
    int16_t PlayRemark(int16_t index);
    int16_t PlayExchange(int16_t index);
    int16_t PlayPictureGag(int16_t index);
    int16_t PlayScene(int16_t scene);

    bool IsEnabled() const { return m_enabled != 0; }
    int32_t GetLastKind() const { return m_lastKind; }
    int16_t GetLastPicture() const { return m_lastPicture; }
    const int16_t* GetRecentScenes() const { return m_recentScenes; }

private:
    int16_t ChooseKind();
    int16_t ShowSequence(int16_t id, CCorAnim** anims, bool waitAll);
    int16_t SpeakLine(int16_t speaker, int16_t sound, int sceneType, CCorAnim** characters);

    IGagNarrator* m_narrator = nullptr;
    int16_t m_enabled = 0;
    std::vector<SceneEntry> m_scenes;
    int32_t m_lastKind = 0;
    int32_t m_kindBefore = 0;
    int16_t m_recentScenes[5] = {-1, -1, -1, -1, -1};
    int16_t m_lastPicture = -1;
    CRandomPicker m_remarkPicker;
    CRandomPicker m_exchangePicker;
};
