-- The printer-model database "printersDB": one row per model. Every value
-- is text, read as it stands. Temperatures are the printer's darkness
-- steps, speeds inches per second, gaps and bar offsets millimetres, as the
-- options of the PPD template take them. defLanguage names the command
-- language by the make the thermal printer window knows it by.
CREATE TABLE printers (
  make TEXT NOT NULL, model TEXT NOT NULL, type TEXT, resolution TEXT,
  defTemp TEXT, minTemp TEXT, maxTemp TEXT,
  defSpeed TEXT, minSpeed TEXT, maxSpeed TEXT,
  defGap TEXT, minGap TEXT, maxGap TEXT,
  defBarOff TEXT, minBarOff TEXT, maxBarOff TEXT,
  defLanguage TEXT
);
INSERT INTO printers VALUES
 ('Zebra','GK420d','DT','203','20','0','30','4','2','5','3','1','10','0','0','12','Zebra ZPL'),
 ('Zebra','GK420t','DT,TT','203','20','0','30','4','2','5','3','1','10','0','0','12','Zebra ZPL'),
 ('Zebra','ZD420','DT,TT','203,300','20','0','30','4','2','6','3','1','10','0','0','12','Zebra ZPL'),
 ('Zebra','ZT410','DT,TT','203,300,600','20','0','30','6','2','14','3','1','10','0','0','12','Zebra ZPL'),
 ('Zebra','LP 2844','DT','203','10','0','15','3','1','4','3','1','10','0','0','12','Zebra EPL'),
 ('Korvane','LX200','DT,TT','203','10','0','15','4','2','6','3','1','10','0','0','12','Korvane'),
 ('Korvane','LX 200 Plus','DT,TT','203,300','10','0','15','4','2','6','3','1','10','0','0','12','Korvane'),
 ('Korvane','KL 42','DT','203','10','0','15','4','2','6','3','1','10','0','0','12','Korvane'),
 ('Falconet 5','Falconet 5','DT,TT','203,300','12','0','15','4','2','6','3','1','10','0','0','12','Zebra ZPL'),
 ('Falconet 5','Falconet 5 Plus','DT,TT','300','12','0','15','4','2','6','3','1','10','0','0','12','Zebra ZPL'),
 ('TSC','TDP-225','DT','203','8','0','15','4','2','5','3','1','10','0','0','12','TSC'),
 ('TSC','TTP-244 Pro','DT,TT','203','8','0','15','4','2','5','3','1','10','0','0','12','TSC'),
 ('TSC','TE310','DT,TT','300','8','0','15','4','2','5','3','1','10','0','0','12','TSC'),
 ('TEC','B-EV4T','DT,TT','203,300','0','-10','10','4','2','6','3','1','10','0','0','12','TEC'),
 ('TEC','B-EX4T1','DT,TT','203,300,600','0','-10','10','6','3','12','3','1','10','0','0','12','TEC'),
 ('Datamax','E-4205A','DT,TT','203','10','0','30','4','2','6','3','1','10','0','0','12','Datamax'),
 ('Datamax','I-4212e','DT,TT','203,300','10','0','30','6','2','12','3','1','10','0','0','12','Datamax'),
 ('Brady','BBP12','DT,TT','300','10','0','15','3','1','4','3','1','10','0','0','12','Brady BMP'),
 ('Brady','i3300','DT,TT','300,600','10','0','15','4','2','8','3','1','10','0','0','12','Brady'),
 ('Godex','G500','DT,TT','203','10','0','19','4','2','7','3','1','10','0','0','12','GODEX EZ Series'),
 ('Godex','EZ1100 Plus','DT,TT','203','10','0','19','4','2','5','3','1','10','0','0','12','GODEX EZ Series'),
 ('Citizen','CL-S621','DT,TT','203','10','0','15','4','2','6','3','1','10','0','0','12','Citizen'),
 ('Citizen','CL-S700','DT,TT','203,300','10','0','30','6','2','10','3','1','10','0','0','12','Citizen Z Series'),
 ('Argox','OS-214 Plus','DT,TT','203','10','0','15','3','2','4','3','1','10','0','0','12','Argox PPLA'),
 ('Argox','OS-2140','DT,TT','203','10','0','15','3','2','4','3','1','10','0','0','12','Argox PPLB'),
 ('Argox','CP-2140','DT,TT','203','10','0','15','3','2','4','3','1','10','0','0','12','Argox PPLZ'),
 ('Intermec','PC43d','DT','203','10','0','15','4','2','8','3','1','10','0','0','12','Intermec DP'),
 ('Intermec','PM43','DT,TT','203,300','10','0','15','6','4','12','3','1','10','0','0','12','Intermec DP'),
 ('Dymo','LabelWriter 450','DT','300','10','0','15','2','1','3','3','1','10','0','0','12','DYMO'),
 ('Dymo','LabelWriter 4XL','DT','300','10','0','15','2','1','3','3','1','10','0','0','12','DYMO');
