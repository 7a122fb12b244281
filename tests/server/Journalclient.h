// A client seat that adds journal entries through the journal module, run as a
// process of its own against a shared database, and the entries it writes: every
// column follows from the client's number and the entry's, so a listing can tell a
// whole entry from anything else.
#pragma once

#include <QString>

class T资金流水帐模块;

namespace serverclients {

struct TEntry
{
    QString date, income, expense;
    int category = 0;
    QString partner, purpose, remark, receipt, kind, voucher, handler, partnerKey;
};

// The number-th entry (from 1) of client (from 1).
TEntry Entry(int client, int number);
// Reads client and number back from a receipt number; false when it is none of ours.
bool ParseReceipt(const QString& receipt, int* client, int* number);

// Sets every column of the module's new entry.
void Fill(T资金流水帐模块& module, const TEntry& entry);
// What the module's current row holds, through its getters.
TEntry Current(T资金流水帐模块& module);
bool operator==(const TEntry& a, const TEntry& b);

// The client's program: ARGS are a Vuzur.ini, the client's number and a count, and
// "take" for entries that take the book's receipt numbers, or "transfer" for transfers
// instead of entries (see ClientMain). It
// opens the books, says "ready" on standard output, waits for a line on standard
// input, adds count entries, says "done" and ends with 0; on an error it writes the
// message to standard error and ends with 1.
int ClientMain(int argc, char** argv);

} // namespace serverclients
