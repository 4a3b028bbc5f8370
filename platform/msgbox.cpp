/*
 * Routes message boxes to the installed handler and picks an answer itself when there is none.
 * MessageBox looks the handler up on each call and brackets its Show with a Watched guard, which
 * informs the watcher in g_watcher; with no handler the watcher hears nothing and UnattendedAnswer
 * decides. ScriptedMessageBox is a handler that falls back on DefaultButton.
 */
#include "platform/msgbox.h"

#include "platform/services.h"

#include <cstdio>

namespace platform {

int DefaultButton(unsigned style)
{
    // The mask drops the icon and modality bits: MB_YESNO | MB_ICONQUESTION is 0x24, which leaves
    // 0x4 and answers IDYES.
    switch (style & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

int UnattendedAnswer(unsigned style)
{
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    default:
        return IDOK;
    }
}

namespace {

MessageBoxWatcher* g_watcher = nullptr;

// The watcher hears of the box's end however the box ends.
class Watched
{
public:
    // Keeps the pointer it was given, so the same watcher gets both calls even if another is
    // installed while the box is up; it must live that long.
    explicit Watched(MessageBoxWatcher* watcher) : m_watcher(watcher)
    {
        if (m_watcher)
            m_watcher->BoxShowing();
    }
    ~Watched()
    {
        if (m_watcher)
            m_watcher->BoxGone();
    }
    // A copy would call BoxGone a second time.
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    MessageBoxWatcher* m_watcher;
};

} // namespace

void SetMessageBoxWatcher(MessageBoxWatcher* watcher)
{
    g_watcher = watcher;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned style)
{
    if (MessageBoxHandler* handler = GetMessageBoxHandler()) {
        const Watched watched(g_watcher);
        return handler->Show(text, caption, style);
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return UnattendedAnswer(style);
}

void MessageBeep(unsigned type)
{
    if (MessageBoxHandler* handler = GetMessageBoxHandler())
        handler->Beep(type);
}

MessageBoxHandler* GetMessageBoxHandler()
{
    return GetServices().messageBox;
}

int ScriptedMessageBox::Show(const std::string& text, const std::string& caption, unsigned style)
{
    int answer = DefaultButton(style);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    m_log.push_back({text, caption, style, answer});
    return answer;
}

} // namespace platform
