@echo off
rem The example season of the invented basin, as an operator runs it, in both builds:
rem   1. the first run of the year, from the season files (answers Y, Y, Y);
rem   2. the rest of the season, carried over from the first run's results file for the new
rem      period's day 4 (flowac-carry replaces the run folder's empty FLOWAC.ALD, .ALR and .ALM);
rem   3. the year-end storage allocation: storal-use writes STORAL.USE and STORAL.IND from the
rem      second run's results (FLOWACPC's), and Storal runs on them;
rem   4. the charts of each run and of the season, and the current build's two runs in a season
rem      archive (seasons.db), listed, with run 2 exported as its files and as CSV.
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

call :season current FLOWACPC
if errorlevel 1 exit /b 1
call :season legacy FLOWAC
if errorlevel 1 exit /b 1

echo == Storal: the year-end storage allocation (%SEASON%\storal)
mkdir "%SEASON%\storal"
copy /y "%EX%storal\*" "%SEASON%\storal\" >nul
if not exist "%SEASON%\storal\STORAL.SPA" ( echo cannot copy the files into %SEASON%\storal & exit /b 1 )
"%BIN%\storal-use.exe" --accounts "%SEASON%\storal\accounts.IND" "%SEASON%\current\run2\FLOWAC.NAL" "%SEASON%\storal" > "%SEASON%\storal\storal-use.txt"
if errorlevel 1 ( type "%SEASON%\storal\storal-use.txt" & exit /b 1 )
type "%SEASON%\storal\storal-use.txt"
pushd "%SEASON%\storal"
"%BIN%\Storal.exe" < answers > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo Storal stopped: see %SEASON%\storal\STORAL.RPT and console.txt & exit /b 1 )

for %%B in (current legacy) do for %%R in (run1 run2) do (
  "%BIN%\flowac-view.exe" --control "%SEASON%\%%B\%%R\FLOWAC.IND" --diversions "%SEASON%\%%B\%%R\FLOWAC.DPL" "%SEASON%\%%B\%%R\FLOWAC.NAL" "%SEASON%\%%B\%%R\view" > nul
)

rem The whole season: both runs' results joined, each run re-run for each right's days.
echo N> "%SEASON%\current\answers-run2"
"%BIN%\flowac-view.exe" --run "%SEASON%\current\run1" --answers "%SEASON%\current\run1.answers" --run "%SEASON%\current\run2" --answers "%SEASON%\current\answers-run2" "%SEASON%\current\season-view" > nul
if errorlevel 1 exit /b 1

rem Both runs of the current build in a season archive: added, listed, run 2 written back.
set "DB=%SEASON%\seasons.db"
echo == the season archive (%DB%)
"%BIN%\flowac-archive.exe" add "%DB%" "%SEASON%\current\run1" --status 0 > "%SEASON%\archive.txt"
if errorlevel 1 ( type "%SEASON%\archive.txt" & exit /b 1 )
"%BIN%\flowac-archive.exe" add "%DB%" "%SEASON%\current\run2" --status 0 >> "%SEASON%\archive.txt"
if errorlevel 1 ( type "%SEASON%\archive.txt" & exit /b 1 )
"%BIN%\flowac-archive.exe" list "%DB%" >> "%SEASON%\archive.txt"
if errorlevel 1 ( type "%SEASON%\archive.txt" & exit /b 1 )
type "%SEASON%\archive.txt"
"%BIN%\flowac-archive.exe" export "%DB%" 2025/2 --files "%SEASON%\archive-run2"
if errorlevel 1 exit /b 1
"%BIN%\flowac-archive.exe" export "%DB%" 2025/2 --csv "%SEASON%\archive-run2-csv"
if errorlevel 1 exit /b 1

echo.
echo The reports:
echo   %SEASON%\current\run1\FLOWAC.RPT, %SEASON%\current\run2\FLOWAC.RPT and FLOWAC.R03
echo   %SEASON%\legacy\run1\FLOWAC.RPT, %SEASON%\legacy\run2\FLOWAC.RPT
echo   %SEASON%\storal\STORAL.RPT and CARRYOUT
echo   season.html in each run's "view" folder and in %SEASON%\current\season-view (charts, for a web browser)
echo   %SEASON%\seasons.db, the season archive of the current build's two runs
exit /b 0

rem One build's season: run 1, then run 2 carried over from run 1's results.
:season
set "RUNS=%SEASON%\%1"
echo == %2, run 1: the start of the season (%RUNS%\run1)
mkdir "%RUNS%\run1"
copy /y "%EX%basin\*" "%RUNS%\run1\" >nul
copy /y "%EX%run1\*" "%RUNS%\run1\" >nul
if "%1"=="legacy" copy /y "%EX%legacy\run1\*" "%RUNS%\run1\" >nul
if not exist "%RUNS%\run1\FLOWAC.HSF" ( echo cannot copy the files into %RUNS%\run1 & exit /b 1 )
rem Every problem of the folder before the run (the example's warnings are explained in its README).
copy /y "%EX%answers\run1-%1.txt" "%RUNS%\run1.answers" >nul
set "CHECKBUILD="
if "%1"=="legacy" set "CHECKBUILD=--legacy"
"%BIN%\flowac-check.exe" %CHECKBUILD% --answers "%RUNS%\run1.answers" "%RUNS%\run1"
if errorlevel 1 ( echo the check of %RUNS%\run1 found an error & exit /b 1 )
pushd "%RUNS%\run1"
"%BIN%\%2.exe" < "%RUNS%\run1.answers" > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo run 1 stopped: see %RUNS%\run1\FLOWAC.RPT and console.txt & exit /b 1 )
echo == %2, run 2: the rest of the season, carried over from run 1 (%RUNS%\run2)
mkdir "%RUNS%\run2"
copy /y "%EX%basin\*" "%RUNS%\run2\" >nul
copy /y "%EX%run2\*" "%RUNS%\run2\" >nul
if "%1"=="legacy" copy /y "%EX%legacy\run2\*" "%RUNS%\run2\" >nul
if not exist "%RUNS%\run2\FLOWAC.HSF" ( echo cannot copy the files into %RUNS%\run2 & exit /b 1 )
"%BIN%\flowac-carry.exe" --replace "%RUNS%\run1\FLOWAC.NAL" "%RUNS%\run2"
if errorlevel 1 exit /b 1
pushd "%RUNS%\run2"
"%BIN%\%2.exe" < "%EX%answers\run2-%1.txt" > console.txt
set STATUS=%ERRORLEVEL%
popd
if not "%STATUS%"=="0" ( echo run 2 stopped: see %RUNS%\run2\FLOWAC.RPT and console.txt & exit /b 1 )
exit /b 0
