# roff_path(PATH OUT): PATH as a manual page's source writes it: a hyphen
# as \-, so that it shows as one that a shell takes (a plain - may be shown
# as a typographic hyphen), and a backslash as \e.
function(roff_path path out)
  string(REPLACE "\\" "\\e" path "${path}")
  string(REPLACE "-" "\\-" path "${path}")
  set(${out} "${path}" PARENT_SCOPE)
endfunction()
