/*
 * Passes the command line and built-in INI name to RunLauncher.
 */
#include "launcher/app.h"

int main(int argc, char** argv)
{
    return launcher::RunLauncher(argc, argv, LAUNCHER_INI_NAME);
}
