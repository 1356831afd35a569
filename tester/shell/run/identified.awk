# The controller's full identification in kelbus-sim's trace (--trace) with the controller at slave address 0: its
# device information (the test kit controller's ID 0601-1234 in the reply), then the identification's closing
# battery control 112. Exit status 0 when the trace shows both.
/^token slave 0: .*slave \[.* 1B 00 .*06 01 12 34/ { info = 1 }
info && /^command slave 0: master \[.* 7E [0-9A-F][0-9A-F] 05 00 70 / { found = 1; exit }
END { exit !found }
