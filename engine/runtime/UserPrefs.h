#pragma once

// The current user's preferences: the product's record behind the engine's
// in the preferences file of the user's folder.

// Loads them into the product's record; the record's third word stays the
// machine's, from the default preferences file.
void LoadUserPrefs();
// Writes the product's record back; false when it could not be written.
bool SaveUserPrefs();
