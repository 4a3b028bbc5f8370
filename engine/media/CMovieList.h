#pragma once

// The application's open movies, newest first. The list does not own them:
// the flat movie API deletes what it made.

#include <algorithm>
#include <list>

class CMciAvi;

class CMovieList
{
public:
    void AddHead(CMciAvi* movie) { m_movies.push_front(movie); }
    bool Remove(CMciAvi* movie)
    {
        auto it = std::find(m_movies.begin(), m_movies.end(), movie);
        if (it == m_movies.end())
            return false;
        m_movies.erase(it);
        return true;
    }
    bool Contains(const CMciAvi* movie) const
    {
        return std::find(m_movies.begin(), m_movies.end(), movie) != m_movies.end();
    }
    bool IsEmpty() const { return m_movies.empty(); }
    size_t GetCount() const { return m_movies.size(); }
    std::list<CMciAvi*>::const_iterator begin() const { return m_movies.begin(); }
    std::list<CMciAvi*>::const_iterator end() const { return m_movies.end(); }

private:
    std::list<CMciAvi*> m_movies;
};
