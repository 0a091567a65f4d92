# The column parsing of a conversion, done by awk, as the yardstick the
# benchmark holds the program against: for every entry line (a line after an
# empty line) the name, status, number, speed flags and hours, and up to two
# description lines; a tally at the end so no work can be skipped.
BEGIN { RS = "\r\n"; block = 0; entries = 0; chars = 0 }
{
  if ($0 == "") { block = 1; desc = 0; next }
  if (block) {
    block = 0
    name = substr($0, 1, 27); sub(/ +$/, "", name)
    status = substr($0, 31, 1)
    field = substr($0, 32, 14)
    if (index(field, "OFFLINE") || index(field, "NAAM")) {
      number = field; sub(/ +$/, "", number)
    } else {
      area = substr($0, 32, 5); sub(/ +$/, "", area)
      local = substr($0, 38, 8); sub(/ +$/, "", local)
      number = area "-" local
    }
    speed = 0
    if (substr($0, 48, 1) == "1") speed = 1200
    if (substr($0, 49, 1) == "2") speed = 2400
    if (substr($0, 50, 1) == "9") speed = 9600
    if (substr($0, 51, 1) == "4") speed = 19200
    if (substr($0, 52, 1) == "T") speed = 19200
    if (substr($0, 53, 1) == "8") speed = 28800
    hours = "24"
    if (length($0) > 61) hours = substr($0, 61, 2) " - " substr($0, 64, 2)
    if (name != "") entries++
    chars += length(name) + length(number) + length(hours) + speed % 7 + (status == "+")
    desc = 2
    next
  }
  if (desc > 0) { chars += length(substr($0, 29, 50)); desc-- }
}
END { print entries, chars }
