#!/usr/bin/python3
# Makes the import tests' statement files. Run once with Debian's python3 (python3-openpyxl,
# python3-xlwt); the files are kept, so the tests need neither. Every name and number is made up.
import datetime, os
import openpyxl, xlwt

here = os.path.dirname(os.path.abspath(__file__))

title = ["某某银行对公账户交易明细", "账号：6222000011112222  户名：青枫商贸有限公司", "起止日期：2026-12-01 至 2026-12-31"]
caption = ["交易日期", "摘要", "借方发生额", "贷方发生额", "余额", "对方户名", "流水号"]
rows = [
    ["2026-12-01", "货款", "", "1,234.50", "11,234.50", "华东贸易有限公司", "SN0001"],
    ["2026-12-02", "电费,十一月", "300.00", "", "10,934.50", "国家电网", "SN0002"],
    ["2026-12-02", "手续费", "5.00", "", "10,929.50", "", "SN0003"],
]
summary = ["合计", "", "305.00", "1,234.50", "", "", ""]
footer = "本明细仅供参考，以银行记录为准"

def csv_line(cells, sep=","):
    out = []
    for c in cells:
        if sep in c or '"' in c:
            c = '"' + c.replace('"', '""') + '"'
        out.append(c)
    return sep.join(out)

lines = [csv_line([t]) for t in title] + [csv_line(caption)] + [csv_line(r) for r in rows] + [csv_line(summary), footer]
with open(os.path.join(here, "statement-gbk.csv"), "wb") as f:
    f.write(("\r\n".join(lines) + "\r\n").encode("gbk"))

# One signed column, tab-separated, UTF-8 with its mark: the other style of statement.
signed_caption = ["记账日期", "交易金额", "对方账户名称", "交易附言", "账户余额"]
signed = [
    ["20261201", "¥1,000.00", "甲公司", "预收款", "5,000.00"],
    ["2026/12/3", "(200.50)", "乙商店", "办公用品\t\"A4\"", "4,799.50"],
    ["2026/12/3", "￥-12", "", "短信费", "4,787.50"],
]
text = "\n".join(["\t".join(signed_caption)] + ["\t".join(r) if "\t" not in r[3] else "\t".join(r[:3] + ['"' + r[3].replace('"', '""') + '"'] + r[4:]) for r in signed]) + "\n"
with open(os.path.join(here, "statement-signed-utf8bom.tsv"), "wb") as f:
    f.write(b"\xef\xbb\xbf" + text.encode("utf-8"))

# Semicolons, no caption row above the table's title, a quoted line break.
with open(os.path.join(here, "statement-semicolon.csv"), "w", encoding="utf-8", newline="") as f:
    f.write("日期;金额;摘要\n2026-12-05;+88.00;\"利息\n第四季度\"\n2026-12-06;-1.5;年费\n")

# A bad amount between good lines: nothing may come of this file.
with open(os.path.join(here, "statement-badline.csv"), "w", encoding="utf-8", newline="") as f:
    f.write("交易日期,收入,支出\n2026-12-01,10.00,\n2026-12-02,十元,\n2026-12-03,,5.00\n")

with open(os.path.join(here, "statement-openquote.csv"), "w", encoding="utf-8", newline="") as f:
    f.write("交易日期,收入,摘要\n2026-12-01,10.00,ok\n2026-12-02,20.00,\"never closed\n2026-12-03,30.00,x\n")

def sheet_rows():
    yield from ([t] for t in title)
    yield caption
    for r in rows:
        d = datetime.date.fromisoformat(r[0])
        num = lambda s: float(s.replace(",", "")) if s else None
        yield [d, r[1], num(r[2]), num(r[3]), num(r[4]), r[5] or None, r[6]]
    yield [summary[0], None, 305.0, 1234.5, None, None, None]
    yield [footer]

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "交易明细"
for r in sheet_rows():
    ws.append(r)
for row in ws.iter_rows(min_row=5, max_row=7, min_col=1, max_col=1):
    for cell in row:
        cell.number_format = "yyyy/m/d"
wb.save(os.path.join(here, "statement.xlsx"))

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("交易明细")
date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
for i, r in enumerate(sheet_rows()):
    for j, v in enumerate(r):
        if v is None:
            continue
        if isinstance(v, datetime.date):
            sheet.write(i, j, v, date_style)
        else:
            sheet.write(i, j, v)
book.save(os.path.join(here, "statement.xls"))

ofx = """OFXHEADER:100
DATA:OFXSGML
VERSION:102
SECURITY:NONE
ENCODING:USASCII
CHARSET:1252
COMPRESSION:NONE
OLDFILEUID:NONE
NEWFILEUID:NONE

<OFX>
<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261231120000<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>
<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>
<STMTRS><CURDEF>CNY<BANKACCTFROM><BANKID>000<ACCTID>6222000011112222<ACCTTYPE>CHECKING</BANKACCTFROM>
<BANKTRANLIST><DTSTART>20261201<DTEND>20261231
<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>20261201120000<TRNAMT>1234.50<FITID>OFX0001<NAME>Huadong Trading<MEMO>Goods</STMTTRN>
<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20261202120000<TRNAMT>-300.00<FITID>OFX0002<NAME>Power Grid<MEMO>Electricity</STMTTRN>
</BANKTRANLIST><LEDGERBAL><BALAMT>10934.50<DTASOF>20261231</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1>
</OFX>
"""
with open(os.path.join(here, "statement.ofx"), "w", encoding="ascii", newline="\r\n") as f:
    f.write(ofx)
