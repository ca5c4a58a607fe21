// Whole files: a file that comes to stand under its name only once it is
// complete, alone or one after another into one folder, and the temporary
// names it is made under.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/ScopedHandles.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace vcl {

// The names that a whole file's temporary file, and a run's folder for
// them, are tried under: one call for each attempt, until a name is not
// taken yet, gives the full name for `stem` in `folder` (which ends in a
// separator); the stem is "~<name>." for a file's temporary file and "~" for
// a run's folder.
using TTemporaryNames =
    std::function<std::wstring(const std::wstring& folder, const std::wstring& stem)>;
// The program's names: "<folder><stem><process id>-<serial>.tmp", the
// serial counting every name this process tried, so that no name is tried
// twice, used by another run, or known in advance to anybody who would
// prepare something there.
std::wstring RunTemporaryName(const std::wstring& folder, const std::wstring& stem);
// Whether a folder entry's name has the form of the program's temporary
// names ("~", then ".tmp" at the end): a whole file's temporary file or a
// run's folder for them.
bool IsTemporaryName(std::wstring_view name);

// Creates (or replaces) the file fileName with what `write` puts into the
// stream it is given. Every whole file the program writes for the operator
// (images, sheets) goes through here, so that one place decides how a file
// comes to stand under its final name: the bytes go into a temporary file in
// the same folder, "~<name>.<process id>-<serial>.tmp", created anew so that
// nothing already there (a file, a folder, a link) is ever opened, written,
// followed or deleted, and moved over fileName only once it is complete;
// on any failure it is removed through its own handle. fileName is never a
// cut file, and two runs writing into one folder never meet. A name the
// system reads as a device is refused before anything is opened. Failures
// raise as TFileStream's do and name fileName: EFCreateError (with the
// system's reason) when the file cannot be created or replaced, EWriteError
// when a write falls short. The temporary file's names come from `names`.
void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names = RunTemporaryName);
// The same for a name in UTF-16; the failures' messages are in UTF-8.
void WriteWholeFile(const std::wstring& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names = RunTemporaryName);

// Whole files written one after another into one folder, as a batch writes
// its images: WriteWholeFile's rules, at less cost where the folder is large.
// Under Wine every lookup of a name that a folder does not hold re-reads the
// whole folder, and a file of its own costs three such lookups (its temporary
// file's creation, the read-only check of its name, the move's destination).
// Here the temporary files are made in a folder of the run's own inside the
// folder, "~<process id>-<serial>.tmp" (on the same volume, so the move stays
// a rename), and the read-only check reads one listing of the folder, made
// when the object is created: a file that becomes read-only later is not
// seen (Windows' move refuses it still; Wine's, as the superuser, replaces
// it). The run's folder is created anew (a name already taken is never used
// or entered), used only when it is seen to be a plain folder at its own
// place (its final path is the folder's and its name: not a link), held open
// without delete sharing, and removed through that handle at the end (left
// when something else put files in it, for the next clearing). Where it
// cannot be made so, each file's temporary file goes beside it, as
// WriteWholeFile puts it. A file outside the folder is written by
// WriteWholeFile itself. The names of the run's folder and of the temporary
// files come from `names`.
class TWholeFileFolder {
public:
    explicit TWholeFileFolder(const std::string& folder, TTemporaryNames names = RunTemporaryName);
    ~TWholeFileFolder();
    TWholeFileFolder(const TWholeFileFolder&) = delete;
    TWholeFileFolder& operator=(const TWholeFileFolder&) = delete;

    void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write);

    // The folder, ending in a separator.
    const std::string& Folder() const { return folder_; }
    // The run's own folder for temporary files; empty when there is none.
    const std::string& TemporaryFolder() const { return temporaryFolder_; }

private:
    void ListReadOnlyNames();
    void MakeTemporaryFolder();
    bool IsReadOnly(const std::string& name) const;

    std::string folder_;
    TTemporaryNames names_;
    std::string temporaryFolder_;
    TScopedKernelHandle temporaryFolderHandle_;
    std::set<std::string> readOnlyNames_; // UpperCase, as SameText compares
};

} // namespace vcl
