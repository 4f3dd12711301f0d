[playlist]
NumberOfEntries=2
File1=http://relay.example:8000/live
Title1=Live
File2=/second.mp3
