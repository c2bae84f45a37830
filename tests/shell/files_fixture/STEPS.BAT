@echo off
rem Arguments, SHIFT, IF, GOTO, FOR and CALL.
echo first %1, all %1 %2 %3
shift
echo shifted %1 %2
if "%1"=="two" echo compared equal
if not exist NONE.TXT echo no NONE.TXT
if exist *.TXT echo text files here
for %%f in (A.TXT B.TXT) do type %%f
for %%w in (x,y) do echo word %%w
set COLOUR=blue
echo colour is %COLOUR%
set PATH=A:\;A:\NEST
call e from-path
goto skip
echo not shown
:skip
call inner.bat from-steps
nzmdec NOSUCH.NZM > NUL.OUT
if errorlevel 1 echo errorlevel at least 1
if not errorlevel 1 echo errorlevel below 1
echo back in steps
