 hdr 4 7 5
1 0
