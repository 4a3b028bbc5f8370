#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Every file access of the engine goes through these wrappers. When a stdio
// call fails they ask the user to insert the program's CD and try again until
// the call works or the user gives up. Paths are written the Windows way and
// mapped to this system's form here.

// The insert-CD prompt is shown only while this is set; start-up clears it
// while it probes for the resource files.
extern bool g_CDPromptEnabled;
// Set once the user pressed Cancel in the prompt; no prompt is shown after it.
extern bool g_CDPromptCancelled;

// Opens a file; null when the CD check fails or the user stops the retries.
FILE* FileOpenRetry(const std::string& name, const char* mode);
// Closes the stream; 0 on success.
int FileCloseRetry(FILE* stream);
// fseek with retries; 0 on success.
int SeekWithRetry(FILE* stream, int64_t offset, int origin);
// The stream's position (after a seek to the end: the file's size); 0 on success.
int FileSizeRetry(FILE* stream, int64_t& position);
// fread with retries; the number of whole blocks read by the last attempt.
size_t ReadWithRetry(void* buffer, size_t size, size_t count, FILE* stream);

// On Windows 95 only: whether the drive of the resource path can be read,
// prompting for the CD until it can; 1 = readable, 0 = the user stopped.
int CheckAppCD();
// Asks for the CD. 0 = try again, 1 = stop. Cancel ends the program through
// the host; when the host lets the call return, the answer is "stop".
int PromptForCD();
