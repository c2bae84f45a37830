call c.bat two
