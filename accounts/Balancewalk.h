// The pieces of an EXECUTE BLOCK that work out an account's balance and its sums over
// days from the stored monthly sums: a past month whose sums are stored and not marked
// changed counts as its row, the days around such months as ranges of the (账户索引,
// 日期) index. The journal's balances and totals and the daily funds report are made of
// these, so they never disagree.
#pragma once

#include <QString>

namespace balancewalk {

// The declarations the pieces use: "账" (the account), "初" (its opening balance),
// "收", "支", "数" (income, expense, count summed so far) and their own; "余额"
// (NUMERIC(18,2)) is the block's own, an output or a variable.
QString Variables();

// Adds to "余额" the opening balance in "初" and the undated entries of the account in
// "账", and to "收", "支", "数" its entries before the day in the variable before.
QString AccountBefore(const QString& before);

// Adds to "收", "支", "数" the entries of the account in "账" dated from the day in the
// variable first through the one in last.
QString AccountBetween(const QString& first, const QString& last);

// body for each account in turn, its key in "账" and opening balance in "初": every
// account, or when oneAccount names a variable only the account whose key it holds.
QString ForAccounts(const QString& oneAccount, const QString& body);

// Sets "余额" to the balance before the day in the variable before: of the account in
// the variable oneAccount, or of every account when it is empty.
QString BalanceBefore(const QString& before, const QString& oneAccount);

// Sets "收", "支", "数" to the sums of the entries from first through last (variables),
// of one account or of every one as for BalanceBefore.
QString SumsBetween(const QString& first, const QString& last, const QString& oneAccount);

} // namespace balancewalk
