// Spreadsheet export: texts and row-set rows go into the first sheet of a new
// workbook, which Quit() saves as an Office Open XML file (.xlsx).
#pragma once

#include "vesk/Veskbase.h"
#include "vesk/Veskdataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class TExcelSheet;

// Raised when the progress handler asks to stop; nothing has been written then.
class TExportCancelled : public Exception
{
public:
    TExportCancelled() : Exception(QStringLiteral("导出已取消!")) {}
};

class TVeskExportExcel : public QObject
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TVeskExportExcel* sender)>;

    enum class TStage { Export, Save };
    // done of total rows of the stage; returning false cancels the export or the save.
    using TProgressEvent =
        std::function<bool(TVeskExportExcel* sender, TStage stage, qint64 done, qint64 total)>;

    explicit TVeskExportExcel(QObject* owner = nullptr);
    ~TVeskExportExcel() override;

    QString OpenFileName;
    QString SaveFileName;
    // The sheet's name; characters a sheet name cannot hold become spaces and it is
    // cut to the 31 a name may have. Empty: the writer's own "Sheet1".
    QString SheetName;

    // Rows (1-based) shown bold: the captions, the totals. A heading row is bold too
    // and its long text runs over the empty cells beside it, so it widens no column.
    void SetRowBold(int row);
    void SetHeadingRow(int row);

    int ColPos() const { return FColPos; }
    void SetColPos(int value) { FColPos = value < 1 ? 1 : value; }
    int RowPos() const { return FRowPos; }
    void SetRowPos(int value) { FRowPos = value < 1 ? 1 : value; }

    // Not owned; the rows Export() copies.
    TVeskDataSet* DataSource() const { return FDataSource; }
    void SetDataSource(TVeskDataSet* dataSet) { FDataSource = dataSet; }

    // Instead of the data source: the rows of a query, read when the workbook is
    // written and written as they are read. rows is how many it answers; what is
    // written under them goes below that many. The query runs during Quit() and
    // its transaction ends with the save, finished, failed or cancelled.
    using TRowStreamFactory = std::function<std::unique_ptr<TVeskRowStream>()>;
    void SetRowStream(TRowStreamFactory open, qint64 rows)
    {
        FStreamOpen = std::move(open);
        FStreamRows = FStreamOpen ? std::max<qint64>(0, rows) : 0;
    }
    bool Streams() const { return bool(FStreamOpen); }
    // The rows Export() writes: the stream's or the data source's.
    qint64 SourceRows() const;

    // The fields to export, in column order.
    const QStringList& FieldList() const { return FFieldList; }
    QStringList& FieldList() { return FFieldList; }
    void SetFieldList(const QStringList& fields) { FFieldList = fields; }

    TNotifyEvent OnOpen;
    TNotifyEvent OnQuit;
    TNotifyEvent OnExportBefore;
    TNotifyEvent OnExportAfter;
    // Called every few hundred rows during Export() and Quit().
    TProgressEvent OnProgress;

    bool Opened() const { return FOpened; }

    void Open();
    void SetCells(int col, int row, const QString& text);
    QString GetCells(int col, int row);
    int Export();
    void Quit();
    void SafeClose() noexcept;

    virtual int BeginExport();
    virtual int DataSourceToExcel();
    int RowStreamToExcel();

    static QString OpenMessage() { return QStringLiteral("运行Excel程序错误,可能Excel出错或没有安装!"); }
    static QString WriteMessage() { return QStringLiteral("写入Excel数据错误,可能Excel出错或没有安装!"); }
    static QString ReadMessage() { return QStringLiteral("读取Excel数据错误,可能Excel出错或没有安装!"); }
    static QString ExportMessage() { return QStringLiteral("导出Excel数据错误,可能Excel出错或没有安装!"); }
    static QString SaveMessage() { return QStringLiteral("保存Excel文件错误,可能Excel出错或没有安装!"); }

protected:
    void ExecuteEvent(const TNotifyEvent& event);

private:
    void saveWorkbook();
    // Copies the rows of the data set's pending blocks into the sheet (all with null).
    void copyBlocks(const TVeskDataSet* data);
    bool reportProgress(TStage stage, qint64 done, qint64 total);

    int FColPos = 1;
    int FRowPos = 1;
    QPointer<TVeskDataSet> FDataSource;
    TRowStreamFactory FStreamOpen;
    qint64 FStreamRows = 0;
    QStringList FFieldList;
    std::vector<quint32> FBoldRows;      // 0-based
    std::vector<quint32> FHeadingRows;   // 0-based
    std::unique_ptr<TExcelSheet> FSheet; // the workbook's first sheet, in memory; empty when closed
    bool FOpened = false;
};

} // namespace vesk
