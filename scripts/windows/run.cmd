@echo off
rem The morning's run of the working folder this script is in: the folder is checked with the
rem answers of its file "answers" (flowac-check), and on no error the program runs on them.
rem It then says what happened, telling this run's report from one an earlier run left.
rem Copy it into each working folder and double-click it.
setlocal
rem Where the programs are, and which build runs (FLOWACPC, or FLOWAC for the legacy build).
set "PROGRAMS=C:\WD17"
set "PROGRAM=FLOWACPC"

cd /d "%~dp0"
set "STATUS=1"
if not exist "%PROGRAMS%\%PROGRAM%.exe" (
  echo %PROGRAMS%\%PROGRAM%.exe is not there: set PROGRAMS at the top of run.cmd to the programs' folder.
  goto end
)
if not exist answers (
  echo There is no file "answers" in %CD%: write the answers into it, one a line.
  goto end
)

set "CHECKBUILD="
if /i "%PROGRAM%"=="FLOWAC" set "CHECKBUILD=--legacy"
"%PROGRAMS%\flowac-check.exe" %CHECKBUILD% --answers answers .
if errorlevel 1 (
  echo The check found an error: %PROGRAM% was not run, nothing was changed.
  echo Correct what the lines above name and run again.
  goto end
)

rem What is there before the run: a report found afterwards is this run's only when none was.
set "EARLIER="
if exist FLOWAC.RPT set "EARLIER=1"
"%PROGRAMS%\%PROGRAM%.exe" < answers > console.txt
if errorlevel 1 goto stopped
set "STATUS=0"
echo %PROGRAM% ended normally: the report is FLOWAC.RPT, the results FLOWAC.NAL, its console lines console.txt.
goto end

:stopped
if defined EARLIER goto earlier
if exist FLOWAC.RPT (
  echo %PROGRAM% stopped: its message is at the end of this run's FLOWAC.RPT and in console.txt.
  goto end
)
echo %PROGRAM% stopped before writing a report: its message is in console.txt.
goto end
:earlier
echo %PROGRAM% stopped: its message is in console.txt. The FLOWAC.RPT here is an earlier run's,
echo left as it was. Move the earlier run's outputs into a new folder and run again.

:end
pause
exit /b %STATUS%
