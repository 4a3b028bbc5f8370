/*
 * Plays the user of a recording dialog that has no screen. MakeRecordDialog hands out a window
 * that writes what it is told into the service's shared state and keeps its own place in the
 * service's script. Nothing runs by itself: Show and ShowLevel call Act, which posts a click that
 * has come due as WM_COMMAND, so the caller must keep drawing the level for the script to move on.
 */
#include "platform/null/null_record_dialog.h"

#include "platform/clock.h"

namespace platform {

namespace {

class NullRecordDialog final : public RecordDialogWindow
{
public:
    explicit NullRecordDialog(NullDialogService& service) : m_service(service)
    {
        // The script is left alone, so a second window plays it from the start.
        m_service.state = RecordDialogState{};
    }
    void SetTitle(const std::string& title) override
    {
        m_service.state.title = title;
        m_service.state.titleRemoved = title.empty();
    }
    void SetCaption(const std::string& caption) override { m_service.state.caption = caption; }
    void Enable(int id, bool enabled) override { m_service.state.enabled[id] = enabled; }
    int LevelWidth() const override { return m_service.levelWidth; }
    void ShowLevel(int pixels) override
    {
        m_service.state.level = pixels;
        if (pixels > m_service.state.maxLevel)
            m_service.state.maxLevel = pixels;
        Act();
    }
    void Show() override
    {
        m_service.state.shown = true;
        m_since = GetClock().Milliseconds();
        Act();
    }
    void Hide() override { m_service.state.shown = false; }

private:
    // Posts the clicks that are due; one at a time, as a user clicks.
    void Act()
    {
        if (m_service.onStep)
            m_service.onStep();
        EventQueue* queue = GetEventQueue();
        if (!queue || !m_service.state.shown || m_pending)
            return;
        uint32_t now = GetClock().Milliseconds();
        int id = 0;
        if (m_next < m_service.script.size()) {
            const auto& step = m_service.script[m_next];
            // Unsigned subtraction stays right when the clock wraps. Steps of 500 and 200 ms fall
            // due 500 ms after Show and 200 ms after the first click was posted.
            if (now - m_since < step.atMs)
                return;
            id = step.id;
            ++m_next;
        } else {
            if (now - m_since < kGiveUpMs)
                return;
            id = kRecordCancelId;
        }
        m_since = now;
        queue->Post(kRecordDialogWindow, WM_COMMAND, static_cast<uintptr_t>(id));
        // A cancel stops the clicking only when the script is used up; after an earlier one the
        // remaining steps still follow.
        m_pending = id == kRecordCancelId && m_next >= m_service.script.size();
    }

    static constexpr uint32_t kGiveUpMs = 60000;

    NullDialogService& m_service;
    uint32_t m_since = 0;
    size_t m_next = 0;
    bool m_pending = false;
};

} // namespace

std::unique_ptr<RecordDialogWindow> NullDialogService::MakeRecordDialog()
{
    ++windowsMade;
    return std::make_unique<NullRecordDialog>(*this);
}

} // namespace platform
