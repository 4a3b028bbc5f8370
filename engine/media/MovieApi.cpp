/*
 * Opens, plays and closes movies by resource id, wrapping CMciAvi objects for callers that hold
 * plain pointers. An id is resolved to a resource item holding a file name, which is joined to the
 * movie folder and opened. NewMovie and KillMovie keep three things in step: the host's movie
 * list, its movies-open flag and the screen area to redraw. The other calls accept a null movie
 * and then do nothing or return a fixed value.
 */
#include "engine/media/MovieApi.h"

#include "engine/media/CMciAvi.h"
#include "engine/media/CMovieList.h"
#include "engine/media/MediaHost.h"
#include "engine/media/ScreenHost.h"
#include "engine/media/SurfaceHost.h"
#include "platform/files.h"
#include "platform/movie.h"

#include <algorithm>
#include <cstring>
#include <vector>

std::string MovieFilePath(int16_t id)
{
    CSurfaceHost& host = GetSurfaceHost();
    const int16_t absolute = host.ResolveResourceId(id, kResTypeMovie);
    CResMgr* res = host.GetResMgr(absolute);
    CResDirEntry* entry =
        res ? res->FindItem(kResTypeMovie, static_cast<uint16_t>(absolute)) : nullptr;
    if (!entry || entry->size == 0)
        return {};
    std::vector<char> item(entry->size);
    if (!res->ReadItem(item.data(), entry))
        return {};
    // The name ends at its NUL or at the end of the item, whichever is first.
    const size_t length = strnlen(item.data(), item.size());
    // An overlong name is refused rather than cut, since a shortened one would name a different
    // file.
    if (length == 0 || length > kMaxMovieName)
        return {};
    std::string folder = GetMediaHost().GetMovieFolder();
    // The separator is added only when missing: "movies" becomes "movies\", while "movies\" stays
    // as it is. An empty folder leaves the bare name.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + std::string(item.data(), length);
}

CMciAvi* NewMovie(int16_t x, int16_t y, int16_t id)
{
    CScreenHost& host = GetScreenHost();
    auto* movie = new CMciAvi(0);
    const std::string path = MovieFilePath(id);
    CMovieList* list = host.GetMovieList();
    // The movie is in the list before it is opened, so the failure path must take it out again
    // before deleting it, or the list would keep a dangling pointer.
    if (list)
        list->AddHead(movie);
    const DibPoint position{x, y};
    const DibSize size{0, 0};
    // An empty path skips Open and takes the same cleanup path as a failed one.
    const uint32_t error = path.empty() ? uint32_t(platform::MCIERR_FILE_NOT_FOUND)
                                        : movie->Open(platform::kViewWindow, path, &position, &size,
                                                      kMovieRealizeBackground | kMovieUsePalette);
    if (error) {
        if (list)
            list->Remove(movie);
        delete movie;
        GetSurfaceHost().Trace("NewMovie: the movie " + std::to_string(id) +
                               " could not be opened (" + platform::MovieErrorText(error) + ")");
        return nullptr;
    }
    DibRect r;
    movie->GetRect(&r);
    host.InvalidateRect(&r);
    host.SetMoviesOpen(true);
    return movie;
}

void KillMovie(CMciAvi* movie)
{
    CScreenHost& host = GetScreenHost();
    CMovieList* list = host.GetMovieList();
    // Only a movie of the list is known to be alive.
    if (!movie || !list || !list->Contains(movie))
        return;
    movie->Stop();
    // The rectangle is copied while the movie still exists; the redraw request at the end needs it
    // after the delete.
    DibRect r;
    movie->GetRect(&r);
    list->Remove(movie);
    delete movie;
    // The flag falls only with the last movie, as others may still be open.
    if (list->IsEmpty())
        host.SetMoviesOpen(false);
    host.InvalidateRect(&r);
}

void MovieStart(CMciAvi* movie)
{
    if (movie)
        movie->PlayInRect(nullptr, kMovieRealizeBackground | kMovieUsePalette);
}

void MovieReverse(CMciAvi* movie)
{
    if (movie)
        movie->PlayInRect(nullptr, kMovieRealizeBackground | kMovieUsePalette | kMovieBackwards);
}

void MovieStop(CMciAvi* movie)
{
    if (movie)
        movie->Stop();
}

void MovieShow(CMciAvi* movie, int16_t show)
{
    if (movie)
        movie->Show(show ? 1 : 0);
}

int32_t MovieGetVelocity(CMciAvi* movie)
{
    return movie ? movie->GetVelocity() : -1;
}

void MovieSetVelocity(CMciAvi* movie, int32_t velocity)
{
    if (!movie)
        return;
    // Playback is stopped before the new velocity is set, then started again with the flag that
    // applies it. That flag is cleared afterwards, so it covers this start only.
    MovieStop(movie);
    movie->SetVelocity(velocity);
    movie->PlayInRect(nullptr, kMovieRealizeBackground | kMovieUsePalette | kMovieUseVelocity);
    movie->ClearPlayFlags(kMovieUseVelocity);
}

int32_t MovieDuration(CMciAvi* movie)
{
    return movie ? static_cast<int32_t>(movie->GetMovieLength()) : -1;
}

int32_t MovieGetTime(CMciAvi* movie)
{
    return movie ? static_cast<int32_t>(movie->GetCurrentPosition()) : -1;
}

void MovieSetTime(CMciAvi* movie, int32_t time)
{
    // Negative times are raised to 0 before the cast; -1 would otherwise become 4294967295.
    if (movie)
        movie->SetCurrentPosition(static_cast<uint32_t>(std::max<int32_t>(time, 0)));
}

int16_t NewSpriteFromMovie(CMciAvi* movie, int32_t time)
{
    return movie
               ? movie->CreateSpriteFromPosition(static_cast<uint32_t>(std::max<int32_t>(time, 0)))
               : -1;
}

int32_t MovieIsPlaying(CMciAvi* movie)
{
    return movie && movie->IsPlaying() ? 1 : 0;
}

int32_t MovieFileExists(int16_t id)
{
    const std::string path = MovieFilePath(id);
    return !path.empty() && platform::FileExists(path) ? 1 : 0;
}
