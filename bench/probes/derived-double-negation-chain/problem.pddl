(define (problem dnp) (:domain dn) (:init (dummy)) (:goal (done)))
