// The lab program.

#include "Win/PeltraApp.h"
#include "Win/TsfApp.h"
#include "platform/sdl/audio_sdl.h"

int main(int argc, char** argv)
{
    platform::UseSdlAudio();
    CPeltraApp product;
    CTsfApp app(argc, argv, product);
    if (!app.InitInstance())
        return 0;
    return app.Run();
}
