// The lab program.

#include "Win/PeltraApp.h"
#include "Win/TsfApp.h"
#include "platform/sdl/audio_sdl.h"
#include "platform/sdl/wave_sdl.h"
#include "platform/services.h"
#include "platform/wave.h"

int main(int argc, char** argv)
{
    platform::UseSdlAudio();
    // Made before the application installs its services, gone after it took
    // them out again.
    platform::SdlWaveService wave;
    CPeltraApp product;
    CTsfApp app(argc, argv, product);
    platform::InstallServices(platform::WithService(&platform::Services::wave, &wave));
    if (!app.InitInstance())
        return 0;
    return app.Run();
}
