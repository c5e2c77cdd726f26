#ifndef REGULARFILE_H
#define REGULARFILE_H

#include <QFile>
#include <QString>

// Reading files that the user names (projects, import files): only regular
// files are accepted, so that a FIFO, a device or a folder given as a path
// is refused at once instead of blocking the program or reading for ever.
class RegularFile
{
public:
    // Whether `path` names a regular file (a symbolic link to one counts);
    // otherwise false with the reason in `error` when it is given.
    static bool check(const QString& path, QString* error = nullptr);

    // Opens `path` read-only into `file` when it is a regular file. The
    // test and the open are one step (the file is opened without blocking
    // and then examined), so a path that turns into something else in
    // between is refused too.
    static bool open(QFile& file, const QString& path, QString* error = nullptr);

    // Copies `source` from its position to its end into the open descriptor
    // `target` (in the kernel where the system can). When reading fails,
    // *readError says why; when writing fails, *writeError is the errno
    // value. `source` is left at the end of what was copied.
    static bool copyContent(QFile& source, int target, QString* readError, int* writeError);
};

#endif // REGULARFILE_H
