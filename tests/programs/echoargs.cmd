@rem SPDX-License-Identifier: Apache-2.0
@echo off
rem Test child: hands its arguments to printargs beside it, which prints
rem them one a line.
"%~dp0printargs.exe" %*
