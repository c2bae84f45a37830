call d.bat three
