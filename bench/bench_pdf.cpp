// A list's PDF as the program writes it (the pages, then the text layer made whole
// for the characters the writer cannot name) against the pages alone, over N rows
// of a journal-like list, with and without a name beyond U+FFFF. Target: the whole
// write within 1.1x the pages alone.
// Run by hand (ctest does not run it).
//   bench_pdf [rows]   (or VUZUR_BENCH_ROWS; default 5000)
#include "vesk/Veskprint.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : qEnvironmentVariableIntValue("VUZUR_BENCH_ROWS");
    const int n = rows > 0 ? std::min(rows, 20000) : 5000;
    QTemporaryDir dir;
    for (const bool emoji : {false, true}) {
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("日期"),
                                         QStringLiteral("收入"), QStringLiteral("往来单位"),
                                         QStringLiteral("备注")});
        for (int r = 0; r < n; ++r)
            model.appendRow(
                {new QStandardItem(QString::number(r + 1)), new QStandardItem(QStringLiteral("2026-12-25")),
                 new QStandardItem(QStringLiteral("%1.25").arg(r % 1000)),
                 new QStandardItem(QStringLiteral("往来单位%1%2")
                                       .arg(r % 500)
                                       .arg(emoji && r % 50 == 0 ? QStringLiteral("😀") : QString())),
                 new QStandardItem(QStringLiteral("备注：第%1笔").arg(r))});
        QTableView view;
        view.setModel(&model);
        const vesk::TVeskListPrint document(QStringLiteral("资金流水账"), QStringLiteral("2026年12月"),
                                            &view);
        std::vector<double> pages, whole;
        for (int round = 0; round < 5; ++round) {
            QElapsedTimer clock;
            clock.start();
            {
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(dir.filePath(QStringLiteral("pages.pdf")));
                document.PreparePrinter(&printer);
                document.Paint(&printer);
            }
            pages.push_back(clock.nsecsElapsed() / 1e6);
            clock.restart();
            document.WritePdf(dir.filePath(QStringLiteral("whole.pdf")));
            whole.push_back(clock.nsecsElapsed() / 1e6);
        }
        const double p = medianOf(pages), w = medianOf(whole);
        std::printf("%d rows%s: pages alone %.0f ms, written whole %.0f ms, ratio %.2f (target 1.10)\n", n,
                    emoji ? " with an emoji every 50" : "", p, w, w / p);
    }
    return 0;
}
