(define (problem re1) (:domain re) (:init (key) (at 10.00003 (not (open))))
 (:goal (and (done) (open))))
