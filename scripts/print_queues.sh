#!/usr/bin/env bash
# The print spooler's queues the printing tests send their sheets to: CUPS
# with cups-pdf, which writes each job as a PDF. Starts cupsd when it is not
# running and (re)makes three queues:
#   QUEUE          the whole paper printable
#   QUEUE-estreita a paper whose printable area leaves 9 pt (3.2 mm) on
#                  every side, as most printers' do
#   QUEUE-margens  one that leaves 57 pt (20.1 mm)
# each writing its jobs into OUT/NAME.
# Usage: print_queues.sh QUEUE OUT
# Where AppArmor confines cups-pdf, its profiles go to complain mode first.
# Where CUPS cannot run (not installed, or not run as root, who alone adds
# queues) it says so and ends without error: the tests then find no queue and
# skip.
set -euo pipefail
queue="$1"
out="$2"
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

cannot_run() {
  echo "CUPS cannot run here: $1; the printing tests will skip"
  exit 0
}

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] || cannot_run "no $tool"
done
[ -f "$ppd" ] || cannot_run "no cups-pdf ($ppd)"
[ "$(id -u)" -eq 0 ] || cannot_run "queues are added as root only"
export PATH="$PATH:/usr/sbin"

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
  cupsd
  for _ in $(seq 50); do
    lpstat -r 2>/dev/null | grep -q "is running" && break
    sleep 0.2
  done
  lpstat -r | grep -q "is running" || { echo "cupsd did not start" >&2; exit 1; }
fi

# Where AppArmor confines cups-pdf (Debian's cupsd profile, enforcing on a
# fresh machine), the backend may read only /etc/cups/cups-pdf.conf and write
# only under /var/spool/cups-pdf and the users' homes: our queues' own
# configurations and output folders would be refused and no job would come
# back. Those profiles are reloaded in complain mode, which logs instead of
# refusing, until the next boot or reload of AppArmor.
apparmor_profiles=/sys/kernel/security/apparmor/profiles
cupsd_profile=/etc/apparmor.d/usr.sbin.cupsd
cups_pdf_confined() {
  [ "$(cat /sys/module/apparmor/parameters/enabled 2>/dev/null)" = Y ] &&
    grep -q '^/usr/lib/cups/backend/cups-pdf (enforce)' "$apparmor_profiles" 2>/dev/null
}
if cups_pdf_confined; then
  command -v apparmor_parser >/dev/null 2>&1 || [ -x /sbin/apparmor_parser ] ||
    cannot_run "AppArmor confines cups-pdf and there is no apparmor_parser"
  [ -f "$cupsd_profile" ] || cannot_run "AppArmor confines cups-pdf and there is no $cupsd_profile"
  PATH="$PATH:/sbin" apparmor_parser -r -C "$cupsd_profile" # replace, in complain mode
  ! cups_pdf_confined || { echo "cups-pdf is still confined by AppArmor" >&2; exit 1; }
  echo "AppArmor: the cupsd and cups-pdf profiles set to complain mode"
fi

mkdir -p "$out"

# A copy of the driver whose A4 and Letter leave that many points unprintable
# inside every edge, as a real printer's do.
margins_ppd() { # points, file
  local m="$1" file="$2"
  sed -e "s|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: \"$m $m $((595 - m)) $((842 - m))\"|" \
      -e "s|^\*ImageableArea Letter/US Letter: .*|*ImageableArea Letter/US Letter: \"$m $m $((612 - m)) $((792 - m))\"|" \
      "$ppd" >"$file"
  grep -q "A4/A4: \"$m $m" "$file" && grep -q "Letter/US Letter: \"$m $m" "$file" ||
    { echo "no A4 or Letter area in $ppd" >&2; exit 1; }
}

add_queue() { # name, ppd
  # cups-pdf reads /etc/cups/cups-pdf-NAME.conf for a device cups-pdf:/NAME.
  mkdir -p "$out/$1"
  rm -f "$out/$1"/*
  printf 'Out %s\nLabel 1\n' "$out/$1" >"/etc/cups/cups-pdf-$1.conf"
  lpadmin -p "$1" -E -v "cups-pdf:/$1" -P "$2" 2>&1 | grep -v -i deprecated || true
  lpstat -v "$1"
}
margins_ppd 9 "$out/$queue-estreita.ppd"
margins_ppd 57 "$out/$queue-margens.ppd"
add_queue "$queue" "$ppd"
add_queue "$queue-estreita" "$out/$queue-estreita.ppd"
add_queue "$queue-margens" "$out/$queue-margens.ppd"
