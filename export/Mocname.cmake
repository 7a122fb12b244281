# moc ends a name at a CJK letter that follows ASCII ones ("T导出Excel窗口" reads as
# "T导出Excel"), so it reads the header under an ASCII stand-in of the same UTF-8
# length, and the name goes back into what it writes; its string offsets stay right.
set(real "T导出Excel窗口")
set(standIn "TExportExcelDialog")
file(READ "${IN}" text)
if(BACK)
  string(REPLACE "${standIn}" "${real}" text "${text}")
else()
  string(REPLACE "${real}" "${standIn}" text "${text}")
endif()
file(WRITE "${OUT}" "${text}")
