prompt [$P]$G
md DEEP
cd DEEP
echo inside
cd ..
rd DEEP
