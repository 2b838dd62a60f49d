@echo off
rem The example season of the invented basin, as an operator runs it:
rem   1. the first run of the year, from the season files (answers Y, Y, Y);
rem   2. the rest of the season, carried over from the first run's results file for the second
rem      period's day 4 (flowac-carry writes FLOWAC.ALD, FLOWAC.ALR and FLOWAC.ALM);
rem   3. the year-end storage allocation, its storage use taken from the second run's results.
rem Each run works in its own folder under "season" beside this script; the answers come from
rem the files in "answers". An earlier season is never overwritten. A program's status is
rem checked with "if errorlevel 1"; the copies are checked by what they leave.
setlocal
set "EX=%~dp0"
set "BIN=%~dp0.."
set "SEASON=%~dp0season"
if exist "%SEASON%" (
  echo "%SEASON%" exists already: move it away or delete it to run the season again.
  exit /b 1
)

echo == run 1: the start of the season (%SEASON%\run1)
mkdir "%SEASON%\run1"
copy /y "%EX%basin\*" "%SEASON%\run1\" >nul
copy /y "%EX%run1\*" "%SEASON%\run1\" >nul
if not exist "%SEASON%\run1\FLOWAC.HSF" ( echo cannot copy the files into %SEASON%\run1 & exit /b 1 )
pushd "%SEASON%\run1"
"%BIN%\FLOWACPC.exe" < "%EX%answers\run1.txt" > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo run 1 stopped: see %SEASON%\run1\FLOWAC.RPT and console.txt & exit /b 1 )

echo == run 2: the rest of the season, carried over from run 1 (%SEASON%\run2)
mkdir "%SEASON%\run2"
copy /y "%EX%basin\*" "%SEASON%\run2\" >nul
copy /y "%EX%run2\FLOWAC.H*" "%SEASON%\run2\" >nul
copy /y "%EX%run2\FLOWAC.IND" "%SEASON%\run2\" >nul
if not exist "%SEASON%\run2\FLOWAC.HSF" ( echo cannot copy the files into %SEASON%\run2 & exit /b 1 )
rem Day 4 of run 2: the date of the first flow record (year in columns 10-13, day of the year
rem in columns 14-16) plus three days.
set /p FIRST=< "%SEASON%\run2\FLOWAC.HSF"
set YEAR=%FIRST:~9,4%
set /a DAY=1%FIRST:~13,3% - 1000 + 3
set DAY=00%DAY%
set DAY4=%YEAR%%DAY:~-3%
"%BIN%\flowac-carry.exe" "%SEASON%\run1\FLOWAC.NAL" %DAY4% "%SEASON%\run2"
if errorlevel 1 exit /b 1
pushd "%SEASON%\run2"
"%BIN%\FLOWACPC.exe" < "%EX%answers\run2.txt" > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo run 2 stopped: see %SEASON%\run2\FLOWAC.RPT and console.txt & exit /b 1 )

echo == Storal: the year-end storage allocation (%SEASON%\storal)
mkdir "%SEASON%\storal\use"
copy /y "%EX%storal\STORAL.*" "%SEASON%\storal\" >nul
if not exist "%SEASON%\storal\STORAL.IND" ( echo cannot copy the files into %SEASON%\storal & exit /b 1 )
rem The storage use of the last day accounted: its system record 99999903M.
set LAST=
for /f "usebackq" %%L in (`find "99999903M" ^< "%SEASON%\run2\FLOWAC.NAL"`) do set LAST=%%L
"%BIN%\flowac-carry.exe" "%SEASON%\run2\FLOWAC.NAL" %LAST:~9,7% "%SEASON%\storal\use"
if errorlevel 1 exit /b 1
move "%SEASON%\storal\use\FLOWAC.ALD" "%SEASON%\storal\STORAL.USE" >nul
rmdir /s /q "%SEASON%\storal\use"
pushd "%SEASON%\storal"
"%BIN%\Storal.exe" < "%EX%answers\storal.txt" > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo Storal stopped: see %SEASON%\storal\STORAL.RPT and console.txt & exit /b 1 )

"%BIN%\flowac-view.exe" --control "%SEASON%\run1\FLOWAC.IND" --diversions "%SEASON%\run1\FLOWAC.DPL" "%SEASON%\run1\FLOWAC.NAL" "%SEASON%\run1\view"
if errorlevel 1 exit /b 1
"%BIN%\flowac-view.exe" --control "%SEASON%\run2\FLOWAC.IND" --diversions "%SEASON%\run2\FLOWAC.DPL" "%SEASON%\run2\FLOWAC.NAL" "%SEASON%\run2\view"
if errorlevel 1 exit /b 1

echo.
echo The reports:
echo   %SEASON%\run1\FLOWAC.RPT   (and FLOWAC.NAL, the results file)
echo   %SEASON%\run2\FLOWAC.RPT   (and FLOWAC.R03, FLOWAC.NAL)
echo   %SEASON%\storal\STORAL.RPT (and CARRYOUT)
echo   %SEASON%\run1\view\season.html, %SEASON%\run2\view\season.html (charts, for a web browser)
exit /b 0
