#!/bin/sh
# Run by Quillstone Scheduler's silence sensor when the watched input has stayed under its
# profile's threshold for the profile's duration (On Error), or when the sound comes back
# (On Restore). It is not waited for: the sensor goes on watching while it runs. Write what
# it should do below (send a message, switch to a backup source).
