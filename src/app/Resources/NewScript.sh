#!/bin/sh
# Run by Quillstone Scheduler before or after a program is built. Write what it
# should do below; what it prints is its answer.
