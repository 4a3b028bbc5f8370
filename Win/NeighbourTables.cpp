// The light lab's jump table. The lab fills its own table; until it exists
// the table has no entries, so entering it shows nothing and every event is
// skipped. The reference book's table is the book's own.
#include "Win/PeltraApp.h"

ModuleJumpTable LabModuleJumpTable{};
