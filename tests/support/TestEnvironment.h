#pragma once

// The locale, time zone and folders every test starts from, whatever the machine's, for
// the test process and the processes it starts: Qt's and the C library's locale en_US
// (the C library's C.UTF-8 where en_US is not generated), New York's time zone, and the
// project's scripts. A test that needs another locale or zone sets it itself. Called by
// the tests' mains before the application object is made.
void pinTestEnvironment();
