#pragma once
// TKeptLists: the last good copy of every downloaded list (the regions, each
// region's terrestrial stations, and the BS digital, CS and E2 stations), each
// with the time it was fetched, so that a frame can still show a list when the
// listing site cannot be reached. The copies live in an SQLite file of their
// own in the cache folder; the stored lists' database is never touched. A cache
// that cannot be read or written is left alone: the calls answer false, one
// warning goes to the log, and nothing else happens. The one exception is a
// file of the program's own that SQLite finds damaged (the cache never waits
// for the disk, so a power cut can leave it so): it is removed and made
// afresh once.

#include "db/BroadcastKind.h"
#include "platform/core/AnsiStrings.h"
#include "platform/core/DateTime.h"
#include "platform/database/SqliteFile.h"

#include <functional>
#include <string>
#include <string_view>

class TDBTvBroadcastItems;
class TDBTvLocalAreaItems;

// $XDG_CACHE_HOME (else ~/.cache) followed by "Pemvik/"; not created here.
std::string GetCacheFolder();
// The kept lists' file in the cache folder.
std::string DefaultKeptListsPath();

class TKeptLists {
public:
    // The file is opened (and made, with its folder) on first use.
    explicit TKeptLists(std::string FilePath = DefaultKeptListsPath());
    ~TKeptLists();
    TKeptLists(const TKeptLists&) = delete;
    TKeptLists& operator=(const TKeptLists&) = delete;

    // The key of the stations of one kind, or, for a kind listed by region, of
    // its stations in the region AreaCode.
    static std::string StationsKey(TBroadcastKind Kind, std::string_view AreaCode = {});

    // Replaces the kept copy as a whole, in one transaction; false when the
    // cache is not usable (the old copy then stays as it was).
    bool KeepAreas(const TDBTvLocalAreaItems& Areas, TDateTime FetchedAt);
    bool KeepStations(std::string_view Key, const TDBTvBroadcastItems& Stations, TDateTime FetchedAt);

    // Empties Into and fills it with the kept copy, in its order; false (Into
    // left empty) when there is none or the cache is not usable.
    bool ReadAreas(TDBTvLocalAreaItems& Into, TDateTime& FetchedAt);
    bool ReadStations(std::string_view Key, TDBTvBroadcastItems& Into, TDateTime& FetchedAt);

    // False once the file has shown that it cannot be used; it is not tried again.
    bool Usable();
    const std::string& FilePath() const { return path_; }

private:
    bool open();
    // The one number a pragma query answers; -1 when it fails.
    int pragmaInt(const char* Sql);
    bool hasTable(const char* Name);
    // Replaces the rows of list Key in one transaction: DropSql and InsertSql
    // take the key as ?1, InsertSql the row's place as ?2; BindRow binds the rest.
    bool keep(std::string_view Key, const char* DropSql, const char* InsertSql, int Rows,
              const std::function<void(TSqliteStatement&, int)>& BindRow, TDateTime FetchedAt);
    // Stops using the file, unless Code says the program's own file is
    // damaged: that one is removed so that the next call makes it afresh.
    void giveUp(std::string_view What, int Code = 0);
    void remove();
    bool exec(const char* Sql);
    bool fetchedAt(std::string_view Key, TDateTime& At);
    void rollBack();

    std::string path_;
    TSqliteFile file_;
    bool broken_ = false;
    // The open file carries the program's mark; and it was made afresh once.
    bool ours_ = false;
    bool remade_ = false;
};
