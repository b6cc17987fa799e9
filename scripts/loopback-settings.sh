#!/usr/bin/env bash
# Writes a settings file whose eight endpoints are all 127.0.0.1 into the folder given (used as
# XDG_CONFIG_HOME), so that a demonstration or a picture never sends beyond this machine.
set -euo pipefail
folder=$1
mkdir -p "$folder/Ostrevan"
{
    echo '[Settings]'
    echo 'IPMask=255.255.255.0'
    echo 'IPPort=6000'
    for n in '' 2 3 4 5 6 7 8; do echo "IPAddress$n=127.0.0.1"; done
    echo 'StringNum=1-64'
    for n in 2 3 4 5 6 7 8; do echo "StringNum$n="; done
    echo 'BaudRate=2400'
    echo 'Protocol=0'
    echo 'ComPort=1'
    echo 'FlagCom=0'
    echo 'FlagLan=1'
    echo "Hue=${TALVERO_HUE:-255}"
    echo 'Left=40'
    echo 'Top=40'
} >"$folder/Ostrevan/Talvero.conf"
