#!/usr/bin/env bash
# Lets the kernel start aarch64 programs through qemu-user, so that tests
# which start a copy of themselves in a fresh process also run emulated.
# Needs root the first time; does nothing when the handler is registered.
set -euo pipefail
dir=/proc/sys/fs/binfmt_misc
[ -e "$dir/qemu-aarch64" ] && exit 0
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
if [ ! -e "$dir/register" ]; then
  "${sudo_cmd[@]}" mount -t binfmt_misc binfmt_misc "$dir"
fi
magic='\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00'
mask='\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
echo ":qemu-aarch64:M::${magic}:${mask}:$(command -v qemu-aarch64):" |
  "${sudo_cmd[@]}" tee "$dir/register" >/dev/null
