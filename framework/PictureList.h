#pragma once

// Reference counts of the pictures made at run time (memory sprites) that
// framework items show, kept per module object. Items can share a picture or
// hand one over; the last to let go disposes of it.

#include <cstdint>
#include <vector>

struct PictureRecord
{
    int16_t id;
    int16_t count;
    // 1 when acquired without sharing: never matched by a shared request.
    int16_t exclusive;
};

using PictureList = std::vector<PictureRecord>;

// The id to use for a memory picture: a listed one gains a reference; with
// share mode, a listed shareable picture with the same pixels is used
// instead and the duplicate is disposed of.
int16_t AcquirePicture(int16_t pictureId, int16_t share);
// The references left after dropping one (the record goes at 0); -1 when the
// picture is not listed.
int16_t ReleasePicture(int16_t pictureId);
