#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

// Message box styles and results, numbered as the Win32 ones the engine uses.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Whoever shows message boxes: the Qt back end in the program, a script in tests.
class MessageBoxHandler
{
public:
    virtual ~MessageBoxHandler() = default;
    // Texts are the engine's 8-bit (Windows-1252) strings.
    virtual int Show(const std::string& text, const std::string& caption, unsigned style) = 0;
    // The system's warning sound; `type` is an MB_ICON value or 0.
    virtual void Beep(unsigned /*type*/) {}
};

// Told around every box a handler shows: before it goes up and after it has
// gone. The engine keeps what it draws over everything off the screen meanwhile.
class MessageBoxWatcher
{
public:
    virtual ~MessageBoxWatcher() = default;
    virtual void BoxShowing() = 0;
    virtual void BoxGone() = 0;
};
// One watcher at a time; null for none.
void SetMessageBoxWatcher(MessageBoxWatcher* watcher);

// Shows a message box through the installed handler. With none installed
// nobody can answer: the text goes to standard error and the box answers with
// its way out (Cancel, No or Abort where the style has one, else OK), so a
// retry prompt cannot loop for ever in an unattended run.
int MessageBox(const std::string& text, const std::string& caption, unsigned style);
// The warning sound through the installed handler; silent with none.
void MessageBeep(unsigned type);
// The installed handler, or null.
MessageBoxHandler* GetMessageBoxHandler();

// The first button of a style: what Enter presses.
int DefaultButton(unsigned style);
// The answer of a box that nobody can answer.
int UnattendedAnswer(unsigned style);

// Answers from a queue (the default button once the queue is empty) and logs
// every box it was asked to show.
class ScriptedMessageBox final : public MessageBoxHandler
{
public:
    struct Shown
    {
        std::string text;
        std::string caption;
        unsigned style;
        int answer;
    };

    void Answer(int result) { m_answers.push_back(result); }
    int Show(const std::string& text, const std::string& caption, unsigned style) override;
    void Beep(unsigned type) override { m_beeps.push_back(type); }
    const std::vector<Shown>& Log() const { return m_log; }
    // The type of every beep asked for, in order.
    const std::vector<unsigned>& Beeps() const { return m_beeps; }
    void Clear()
    {
        m_log.clear();
        m_answers.clear();
        m_beeps.clear();
    }

private:
    std::deque<int> m_answers;
    std::vector<Shown> m_log;
    std::vector<unsigned> m_beeps;
};

} // namespace platform
