#pragma once

// The section and page the book shows, kept between visits.

#include <cstdint>

// 2 electricity, 3 sound, 4 light, 10 the title page.
extern int16_t g_BookSection;
// 1-based within the section.
extern int16_t g_BookPage;
