#pragma once

// What a director is told an event came from: one of its visual items or a
// child director. Handlers compare it with the objects they know.
class EEventSource
{
public:
    virtual ~EEventSource() = default;
};
