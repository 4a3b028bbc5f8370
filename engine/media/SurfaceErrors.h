#pragma once

#include <stdexcept>

// The two failures the surface classes raise, kept apart so that a caller can
// tell "no memory" from "the file or resource could not be used".
class CMemoryException : public std::runtime_error
{
public:
    CMemoryException() : std::runtime_error("out of memory") {}
};

class CResourceException : public std::runtime_error
{
public:
    CResourceException() : std::runtime_error("resource could not be loaded") {}
    explicit CResourceException(const char* what) : std::runtime_error(what) {}
};
