/*
 * Defines the book's starting place: section 4 (light), page 1.
 */
#include "book/BookPlace.h"

#include "book/BookFormat.h"

int16_t g_BookSection = kBookRovarSection;
int16_t g_BookPage = 1;
