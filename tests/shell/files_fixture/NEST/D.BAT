for %%f in (*.BAT) do if exist %%f echo found %%f %1
for %%f in (A.BAT) do if not "%%f"=="x" call e.bat deepest
