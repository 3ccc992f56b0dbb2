#pragma once
// A copy of the built program beside a stand-in for one of its readers.
//
// The program runs its readers from beside its own executable (as resolved
// through /proc/self/exe), so a test that stands in for one runs a copy of
// the program in a folder of its own laid out as the build's: bin/ with the
// copy, the stand-in and the other readers linked, lib/ and Resources/
// linked to the build's, and a CMakeCache.txt, so that the copy also runs
// its interface watchdog, as a program run from its build folder does. The
// copy finds its libraries through its absolute run path.

#include <QString>

class CopiedProgram {
public:
    // Lays out the copy under root with a shell script of body standing in
    // for the reader program reader; false with why when it cannot.
    bool make(const QString& root, const QString& reader, const QString& body, QString& error);
    QString program() const { return m_bin + "/Quarvel"; }
    // The build's own program of that name, which a stand-in may run.
    static QString built(const QString& name);

private:
    QString m_bin;
};
