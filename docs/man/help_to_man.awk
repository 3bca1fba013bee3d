# Turns a tool's --help, laid out as a manual page (headings in capitals at
# the margin, text indented), into that manual page:
#   TOOL --help | awk -v title=VKCHIP -v section=1 -v date=D -v source=S -f help_to_man.awk
BEGIN { printf ".TH %s %s %s \"%s\" \"Vesk\"\n", title, section, date, source }
/^[A-Z][A-Z ]*$/ {
    if (nofill) print ".fi"
    nofill = 0
    heading = $0
    print ".SH " $0
    next
}
heading == "NAME" {
    sub(/^ +/, "")
    sub(/ - /, " \\- ")
    print
    next
}
{
    if (!nofill) print ".nf"
    nofill = 1
    sub(/^    /, "")
    gsub(/\\/, "\\e")
    gsub(/-/, "\\-")
    if ($0 ~ /^[.']/) $0 = "\\&" $0
    print
}
END { if (nofill) print ".fi" }
