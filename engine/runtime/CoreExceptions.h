#pragma once

// The engine's own exceptions. They are thrown by value and caught by const
// reference to CCorExceptionBase; the catcher calls ReportError. Failures of
// the library beneath (std::bad_alloc, the surfaces' CMemoryException and any
// other exception) are turned into a message and a CCorExceptionExit by the
// application object's guards.

#include <string>

class CCorExceptionBase
{
public:
    virtual ~CCorExceptionBase() = default;
    // Tells the user about the failure; the base tells nothing.
    virtual void ReportError() const {}
};

// Ends the program after the failure has been reported.
class CCorExceptionExit : public CCorExceptionBase
{
};

// A memory failure that tells the user when reported.
class CCorExceptionMemory : public CCorExceptionBase
{
public:
    void ReportError() const override;
};

// The text of string 40001, or the same text built from its two halves when
// the string table has no such entry.
std::string OutOfMemoryText();
