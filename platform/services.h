#pragma once

// The platform services of the program, installed as one set: the Qt set in
// the program, the headless set in tests. A null service means "none": the
// accessors of each service say what the engine does then.
//
// A new service is one more pointer field here (its interface forward
// declared), an accessor in its own header that reads the field, and the
// back ends filling it in their sets (platform/null/null_services.h,
// platform/qt/qt_services.h).

#include <type_traits>

namespace platform {

class AudioSystem;
class CursorDevice;
class DialogService;
class Display;
class FileDialogService;
class EventQueue;
class Fonts;
class InstanceService;
class MessageBoxHandler;
class MovieSystem;
class PeerService;
class PrintService;
class WaveService;

struct Services
{
    Display* display = nullptr;
    EventQueue* events = nullptr;
    CursorDevice* cursor = nullptr;
    MessageBoxHandler* messageBox = nullptr;
    AudioSystem* audio = nullptr; // null: the default system, silent unless a device factory is set
    InstanceService* instance = nullptr;
    PeerService* peers = nullptr;
    Fonts* fonts = nullptr;
    PrintService* print = nullptr;
    WaveService* wave = nullptr;             // null: nothing to record or play with
    MovieSystem* movies = nullptr;           // null: no movie opens
    DialogService* dialogs = nullptr;        // null: the program shows no dialogs of its own
    FileDialogService* fileDialog = nullptr; // null: no file can be chosen
};

// The installed set (all null until the host or a test installs one).
const Services& GetServices();
void InstallServices(const Services& services);

// The installed set with one service replaced:
//   ScopedServices use(WithService(&Services::audio, &myAudio));
template <class T> Services WithService(T* Services::*field, std::type_identity_t<T>* service)
{
    Services services = GetServices();
    services.*field = service;
    return services;
}

// Installs a set for a scope; the set before comes back at its end.
class ScopedServices
{
public:
    explicit ScopedServices(const Services& services);
    ~ScopedServices();
    ScopedServices(const ScopedServices&) = delete;
    ScopedServices& operator=(const ScopedServices&) = delete;

private:
    Services m_previous;
};

} // namespace platform
