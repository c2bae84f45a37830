@echo off
call b.bat one
