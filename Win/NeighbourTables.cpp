// The jump tables of the light lab and the reference book. Each module fills
// its own table; until a module exists its table has no entries, so entering
// it shows nothing and every event is skipped.
#include "Win/PeltraApp.h"

ModuleJumpTable LabModuleJumpTable{};
ModuleJumpTable BookModuleJumpTable{};
