/*
 * Keeps an earlier install's records across a failed run by reading that run's xor-encoded log and
 * appending each record line the new log lacks, in the earlier order. A line counts only when its
 * text before "=" names one of the five record kinds.
 */
#include "installer/earlierrecords.h"

#include "support/textcompare.h"
#include "support/xorfile.h"

namespace {

bool IsRecordLine(const String& line) {
    const String kind = line.substr(0, line.find(L'='));
    for (const wchar_t* record : {L"RESOURCE", L"RESOURCEINI", L"TEXTFILE", L"LNKFILE", L"REGKEYVALUE"})
        if (SameLocaleText(kind, record)) return line.size() > kind.size();
    return false;
}

}  // namespace

void AddEarlierRecords(const String& logPath, TStrings& log) {
    TStringList earlier;
    try {
        if (LoadStringsXored(logPath, earlier, TXorKey{}) != 0) return;
    } catch (const Exception&) {
        // Unreadable: the failed run's own records are still written.
        return;
    }
    for (int i = 0; i < earlier.Count(); ++i)
        if (IsRecordLine(earlier[i]) && log.IndexOf(earlier[i]) < 0) log.Add(earlier[i]);
}
